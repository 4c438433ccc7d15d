target_link_libraries(BREGEXP PRIVATE PkgConfig::PCRE2 Iconv::Iconv)
