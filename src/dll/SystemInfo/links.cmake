# The display's monitor is read through GDK, which the engine has opened by then.
target_link_libraries(SystemInfo PRIVATE PkgConfig::GTK3)
