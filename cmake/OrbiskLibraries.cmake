# Our code, one static library per layer. Sources are picked up by folder so that a
# new class needs no edit here. A layer links only the layers below it, so an include
# that points upwards fails to build.

function(orbisk_add_layer name)
    cmake_parse_arguments(ARG "FLAT;SIGNAL_PATH" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        if(ARG_FLAT)
            file(GLOB found CONFIGURE_DEPENDS
                "${PROJECT_SOURCE_DIR}/${dir}/*.cpp"
                "${PROJECT_SOURCE_DIR}/${dir}/*.h")
        else()
            file(GLOB_RECURSE found CONFIGURE_DEPENDS
                "${PROJECT_SOURCE_DIR}/${dir}/*.cpp"
                "${PROJECT_SOURCE_DIR}/${dir}/*.h")
        endif()
        list(APPEND sources ${found})
    endforeach()
    # A layer may still be empty while it is being built up.
    set(stub "${CMAKE_BINARY_DIR}/layer_${name}.cpp")
    file(WRITE "${stub}" "// ${name}\n")
    add_library(${name} STATIC ${sources} "${stub}")
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC orbisk_juce ${ARG_DEPS} PRIVATE orbisk_warnings)
    # The signal path compiles file by file: batching its sources changes how the compiler
    # inlines the hot loops, and the audio thread pays for it (about 3 % more instructions).
    if(NOT ARG_SIGNAL_PATH)
        orbisk_unity_build(${name})
    endif()

    # Every include of a project folder must name this layer's folders or those of the
    # layers below it; the check runs before the layer compiles.
    set(allowed ${ARG_DIRS})
    foreach(dep IN LISTS ARG_DEPS)
        get_property(dep_dirs GLOBAL PROPERTY ORBISK_LAYER_DIRS_${dep})
        list(APPEND allowed ${dep_dirs})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY ORBISK_LAYER_DIRS_${name} ${allowed})
    set(file_list "${CMAKE_BINARY_DIR}/layer_${name}.files")
    file(WRITE "${file_list}" "${sources}")
    set(stamp "${CMAKE_BINARY_DIR}/layer_${name}.checked")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFILES=${file_list}
                "-DALLOWED=${allowed}" -DSTAMP=${stamp}
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        DEPENDS ${sources} "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        COMMENT "Checking the includes of ${name}"
        VERBATIM)
    add_custom_target(${name}_includes DEPENDS "${stamp}")
    add_dependencies(${name} ${name}_includes)
endfunction()

orbisk_add_layer(orbisk_dsp SIGNAL_PATH DIRS dsp)
orbisk_add_layer(orbisk_state DIRS state DEPS orbisk_dsp)
orbisk_add_layer(orbisk_presets DIRS presets DEPS orbisk_state)
orbisk_add_layer(orbisk_processor DIRS processor DEPS orbisk_presets)
# The three core layers together, for the tools that drive a whole processor.
add_library(orbisk_core INTERFACE)
target_link_libraries(orbisk_core INTERFACE orbisk_processor)
if(ORBISK_CORE_ONLY)
    return()
endif()
orbisk_add_layer(orbisk_ui DIRS ui DEPS orbisk_processor orbisk_resources)
orbisk_add_layer(orbisk_pages_main DIRS pages/main DEPS orbisk_ui)
orbisk_add_layer(orbisk_pages_presets DIRS pages/presets DEPS orbisk_pages_main)
# The product editor sits on top of both page folders.
orbisk_add_layer(orbisk_editor FLAT DIRS pages DEPS orbisk_pages_presets)

# The bundle's factory entry (createPluginFilter) is pulled from orbisk_editor.
target_link_libraries(Orbisk_VST3 PRIVATE orbisk_editor orbisk_pages_presets orbisk_pages_main orbisk_ui orbisk_processor orbisk_presets orbisk_state orbisk_dsp)
# Everything taken from static archives stays local to the bundle: above all the replaced
# allocation operators, which must never stand in for the host's.
target_link_options(Orbisk_VST3 PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")
