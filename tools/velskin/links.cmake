# The animation is written with the tests' ".b" writer; the pictures are checked
# with the engine's own decoder.
target_sources(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/abmp_writer.cpp)
target_include_directories(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(${tname} PRIVATE vel_imaging)
