# Tests the tst_*.cpp glob cannot set up on its own.

# The corpus replay runs the fuzz targets' own checks, built here with the ordinary compiler.
if(TARGET tst_corpusreplay)
    target_sources(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/FuzzChecks.cpp)
    target_include_directories(tst_corpusreplay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endif()
