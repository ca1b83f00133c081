# The snapshot targets and the editor renderer, shared by orbisk-snapshot and the
# reference-picture tests. Included from both, so it is defined once whichever is built.
if(NOT TARGET orbisk_snapshot_targets)
    add_library(orbisk_snapshot_targets STATIC
        "${CMAKE_CURRENT_LIST_DIR}/EditorRenderer.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/EditorRenderer.h"
        "${CMAKE_CURRENT_LIST_DIR}/SnapshotTargets.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/SnapshotTargets.h")
    target_include_directories(orbisk_snapshot_targets PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(orbisk_snapshot_targets PUBLIC orbisk_editor PRIVATE orbisk_warnings)
    orbisk_unity_build(orbisk_snapshot_targets)
endif()
