// TesselRT's program entry: the application lives in libTesselAPI, beside
// the toolkit it runs on.
#include "tessel/app/runtime.h"

int main(int argc, const char *argv[]) { return tessel_application_main(argc, argv); }
