# Tests the tst_*.cpp glob cannot set up on its own.

# The corpus replay runs the fuzz targets' own checks, built here with the ordinary compiler.
if(TARGET tst_corpusreplay)
    target_sources(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/FuzzChecks.cpp)
    target_include_directories(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endif()

# The Debian package, built once by scripts/package.sh with Debian's flags in a folder of its own, then checked
# by the other package tests. Not under the sanitizers: the package is an ordinary Release build either way.
if(NOT KRELVO_CORE_ONLY AND NOT KRELVO_SANITIZE)
    add_executable(writeencrypted ${CMAKE_CURRENT_SOURCE_DIR}/package/writeencrypted.cpp)
    target_link_libraries(writeencrypted PRIVATE krelvo_core)
    set(package_script ${CMAKE_CURRENT_SOURCE_DIR}/package/package_tests.sh)
    set(package_dir ${CMAKE_BINARY_DIR}/package-test)
    add_test(NAME package_build COMMAND ${package_script} build ${package_dir} ${PROJECT_SOURCE_DIR})
    add_test(NAME package_contents COMMAND ${package_script} contents ${package_dir}
             ${CMAKE_CURRENT_SOURCE_DIR}/package/expected-files.txt)
    add_test(NAME package_lint COMMAND ${package_script} lint ${package_dir})
    add_test(NAME package_start COMMAND ${package_script} start ${package_dir} ${PROJECT_VERSION})
    add_test(NAME package_mime COMMAND ${package_script} mime ${package_dir} $<TARGET_FILE:writeencrypted>)
    add_test(NAME package_control COMMAND ${package_script} control ${package_dir} ${PROJECT_VERSION})
    # A second build from scratch in another folder, compared byte for byte with the first.
    add_test(NAME package_reproducible COMMAND ${package_script} again ${package_dir} ${PROJECT_SOURCE_DIR})
    set_tests_properties(package_build PROPERTIES FIXTURES_SETUP krelvo_package TIMEOUT 1800 SKIP_RETURN_CODE 77)
    set_tests_properties(package_contents package_lint package_start package_mime package_control
                         PROPERTIES FIXTURES_REQUIRED krelvo_package TIMEOUT 300 SKIP_RETURN_CODE 77)
    set_tests_properties(package_reproducible PROPERTIES FIXTURES_REQUIRED krelvo_package TIMEOUT 1800
                                                         SKIP_RETURN_CODE 77)
endif()

# The window tests once more on Qt's Wayland platform, against a headless compositor the script starts itself.
if(NOT KRELVO_CORE_ONLY AND NOT KRELVO_SANITIZE)
    file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/tst_*.cpp)
    list(APPEND window_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/tst_qtdialogs.cpp)
    set(window_programs)
    foreach(src ${window_tests})
        get_filename_component(name ${src} NAME_WE)
        list(APPEND window_programs $<TARGET_FILE:${name}>)
    endforeach()
    add_test(NAME wayland_windows COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wayland/wayland_tests.sh ${window_programs})
    set_tests_properties(wayland_windows PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 1800 SKIP_RETURN_CODE 77)
endif()

# The kr5 tests that need the real program: pipes, file descriptors, files on disk, a pseudo-terminal.
if(TARGET tst_kr5process)
    target_compile_definitions(tst_kr5process PRIVATE KR5_PROGRAM="$<TARGET_FILE:kr5>")
    add_dependencies(tst_kr5process kr5)
endif()

# The bash completions made at build time, completing a few command lines through bash itself.
if(TARGET kr5-bash-completion)
    add_test(NAME bash_completion COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/completion/completion_tests.sh
                                          ${KRELVO_COMPLETIONS_DIR} $<TARGET_FILE:kr5>)
    set_tests_properties(bash_completion PROPERTIES TIMEOUT 120)
endif()

# The README's pipelines from .kr5 files to age, to gpg and to another keyword, each read back byte for byte.
if(TARGET kr5)
    add_test(NAME kr5_pipelines COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pipelines/pipeline_tests.sh $<TARGET_FILE:kr5>)
    set_tests_properties(kr5_pipelines PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
