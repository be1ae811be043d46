// The class record that the test bundles hand out as their opaque class handle, shared by the
// bundles and the tests that read it back.
#pragma once

struct TestBundleClass {
  const char* name;   // the class name it was registered under
  const char* place;  // which copy of the bundle it came from ("beside", "frameworks")
};
