pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis)
target_link_libraries(wuvorbis PRIVATE PkgConfig::VORBISFILE)
