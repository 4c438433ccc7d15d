# The sounds are encoded with the tests' Ogg writer.
pkg_check_modules(VELMUSIC_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
target_sources(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ogg_fixture.cpp)
target_include_directories(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(${tname} PRIVATE PkgConfig::VELMUSIC_VORBIS)
