// A library that says which folder it was built into, for the library search
// test: the same file name is built into more than one folder.
extern "C" __attribute__((visibility("default"))) int ProbeFolder() { return PROBE_FOLDER; }
