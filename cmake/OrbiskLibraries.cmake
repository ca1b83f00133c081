# Our code, one static library per layer. Sources are picked up by folder so that a
# new class needs no edit here.

function(orbisk_add_layer name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/${dir}/*.cpp"
            "${PROJECT_SOURCE_DIR}/${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    # A layer may still be empty while it is being built up.
    set(stub "${CMAKE_BINARY_DIR}/layer_${name}.cpp")
    file(WRITE "${stub}" "// ${name}\n")
    add_library(${name} STATIC ${sources} "${stub}")
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC orbisk_juce ${ARG_DEPS} PRIVATE orbisk_warnings)
endfunction()

orbisk_add_layer(orbisk_dsp DIRS dsp)
orbisk_add_layer(orbisk_core DIRS processor presets DEPS orbisk_dsp)
orbisk_add_layer(orbisk_ui DIRS ui pages DEPS orbisk_core orbisk_resources)

# The bundle's factory entry (createPluginFilter) is pulled from orbisk_core.
target_link_libraries(Orbisk_VST3 PRIVATE orbisk_ui orbisk_core orbisk_dsp)
# Everything taken from static archives stays local to the bundle: above all the replaced
# allocation operators, which must never stand in for the host's.
target_link_options(Orbisk_VST3 PRIVATE "LINKER:--exclude-libs,ALL")
