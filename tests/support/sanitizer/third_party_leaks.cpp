// Memory that fontconfig, GTK and the libraries below them keep for the life of
// the process (or lose while parsing their own configuration) is not ours to
// free; the leak checker of sanitizer builds is told to pass over it. So are
// the headers of a later link that libvorbisfile reads and then loses when
// opening a damaged chained file fails part-way (xiph/vorbis#125): only the
// two libvorbis calls that read headers are named, so what the engine's own
// read callbacks allocate and every buffer of a file it never clears are
// still reported. (libvorbisfile also loses its list of serial numbers when
// a link's headers fail; the decoder library tries every link's headers
// itself first, so such a file never reaches that open.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libdbus-1.so\n"
         "leak:libpango\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libX11.so\n"
         "leak:vorbis_info_init\n"
         "leak:vorbis_synthesis_headerin\n";
}
