# Tests the tst_*.cpp glob cannot set up on its own.

# The corpus replay runs the fuzz targets' own checks, built here with the ordinary compiler.
if(TARGET tst_corpusreplay)
    target_sources(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/FuzzChecks.cpp)
    target_include_directories(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endif()

# The kr5 tests that need the real program: pipes, file descriptors, files on disk, a pseudo-terminal.
if(TARGET tst_kr5process)
    target_compile_definitions(tst_kr5process PRIVATE KR5_PROGRAM="$<TARGET_FILE:kr5>")
    add_dependencies(tst_kr5process kr5)
endif()
