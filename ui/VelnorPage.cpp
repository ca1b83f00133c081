#include "ui/VelnorPage.h"

#include "ui/ScalableMultiPageOpenGLEditor.h"

void VelnorPage::exitPage()
{
    if (editor != nullptr)
        editor->showMainPage();
}

void VelnorPage::showPage (VelnorPage* other)
{
    if (editor != nullptr)
        editor->showPage (other);
}

void VelnorPage::pageShown (ScalableMultiPageOpenGLEditor* shownBy)
{
    editor = shownBy;
}

void VelnorPage::pageHidden (ScalableMultiPageOpenGLEditor*)
{
    editor = nullptr;
}
