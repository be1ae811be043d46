// A bundle whose code opens but lacks the class look-up: loading it must fail.
extern "C" __attribute__((visibility("default"))) int anno_test_bundle_version() { return 1; }
