// Fontconfig keeps its caches for the life of the process; the leak check
// would count them against every window test.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
