# Each of our sources includes the framework's module headers, and parsing them costs more
# than compiling the file itself. A unity build compiles a target's sources in batches, so
# those headers are parsed once per batch instead of once per file.
#
# The sanitizer builds compile file by file: the fuzz targets' coverage allowlist picks our
# code by the path of the source file, which a batch file would hide.
if(ORBISK_CORE_ONLY)
    set(orbisk_unity_default OFF)
else()
    set(orbisk_unity_default ON)
endif()
option(ORBISK_UNITY_BUILD "Compile our sources in batches (unity build)" ${orbisk_unity_default})
set(ORBISK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of the unity build")

# Batches the sources of a target. A source that cannot share a batch with the others of its
# target (a name in an unnamed namespace that another file defines differently, a
# using-directive, a redeclaration) is listed below, relative to the project folder, and
# compiled on its own.
function(orbisk_unity_build target)
    if(NOT ORBISK_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${ORBISK_UNITY_BATCH_SIZE})
    # Within a batch every source but the batch file counts as a header to GCC, so a test
    # fixture in an unnamed namespace would be reported as a base class with internal
    # linkage in a header, which it is not.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE absolute)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${absolute}")
        if(relative IN_LIST ORBISK_UNITY_EXCEPTIONS)
            set_source_files_properties("${absolute}" TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# Sources compiled on their own in a unity build.
set(ORBISK_UNITY_EXCEPTIONS
    pages/main/OrbiskSettingsPage.cpp
    presets/PresetLibrary.cpp
    processor/OrbiskParameterTable.cpp
    tests/dsp/AudioEffectTest.cpp
    tests/dsp/AudioGraphTest.cpp
    tests/dsp/ChannelMixerTest.cpp
    tests/dsp/DelayTest.cpp
    tests/dsp/DiodeClipTest.cpp
    tests/dsp/DrenchelEquivalenceTest.cpp
    tests/dsp/DrenchelTest.cpp
    tests/dsp/DynamicsTest.cpp
    tests/dsp/EnvelopeEquivalenceTest.cpp
    tests/dsp/EnvelopeTest.cpp
    tests/dsp/GainTest.cpp
    tests/dsp/MeterTest.cpp
    tests/dsp/MixTest.cpp
    tests/dsp/SievonTest.cpp
    tests/dsp/SlowDriveTest.cpp
    tests/dsp/TimingLawsTest.cpp
    tests/dsp/TransientEquivalenceTest.cpp
    tests/dsp/TransientTest.cpp
    tests/pages/main/OrbiskMainPageLayoutTest.cpp
    tests/pages/main/OrbiskSettingsPageTest.cpp
    tests/pages/main/OrbiskStemGeometryTest.cpp
    tests/pages/presets/PresetSearchBarTest.cpp
    tests/plugin/EditorDragTest.cpp
    tests/plugin/EditorHostingTest.cpp
    tests/plugin/HostToolsTest.cpp
    tests/plugin/PluginTestSupport.cpp
    tests/processor/LevelAndMixMappersTest.cpp
    tests/processor/OrbiskProcessorTest.cpp
    tests/ui/ManagedTimerTest.cpp
    tests/ui/ParameterSliderTest.cpp
    tools/benchmarks/DelayBench.cpp
    tools/benchmarks/LibraryPageBench.cpp
    tools/benchmarks/NonlinearBench.cpp
    tools/benchmarks/PresetStoreBench.cpp
    tools/headless-host/HeadlessHost.cpp
    ui/VelnorLookAndFeel.cpp
)
