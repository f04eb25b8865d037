// The desktop toolkit and the libraries below it keep caches for the life
// of the process (font configuration, type registries, the X connection)
// that the leak checker of sanitizer builds would report at exit. Those
// libraries' own allocations are not ours to free; everything allocated by
// the window system itself is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-4.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libEGL\n"
         "leak:libGL\n"
         "leak:libepoxy.so\n";
}
