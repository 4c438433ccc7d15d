// Memory that fontconfig, GTK and the libraries below them keep for the life of
// the process (or lose while parsing their own configuration) is not ours to
// free; the leak checker of sanitizer builds is told to pass over it. So are
// the headers of a later link that libvorbisfile reads and then loses when
// opening a damaged chained file fails part-way (xiph/vorbis#125), and the
// list of stream serial numbers libvorbisfile's open loses whenever a damaged
// file's headers fail after its first page. That list comes straight from
// libvorbisfile's unnamed internals, which the leak checker's quick stacks
// do not get past, so the library is named. A file the engine opens and
// never clears is still reported, through the page and stream buffers libogg
// allocates for it.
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
         "leak:vorbis_synthesis_headerin\n"
         "leak:libvorbisfile.so\n";
}
