// Memory that fontconfig, GTK and the libraries below them keep for the life of
// the process (or lose while parsing their own configuration) is not ours to
// free; the leak checker of sanitizer builds is told to pass over it. So is
// what libvorbisfile loses when opening a damaged chained file fails part-way:
// the serial numbers and headers of a later link it had read (xiph/vorbis#125).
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
         "leak:libvorbisfile.so\n";
}
