pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
target_link_libraries(wuvorbis PRIVATE PkgConfig::VORBISFILE)
