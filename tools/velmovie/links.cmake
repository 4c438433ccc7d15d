# The movie is encoded with the tests' movie writer.
target_sources(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/movie_writer.cpp)
target_include_directories(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(${tname} PRIVATE PkgConfig::FFMPEG)
