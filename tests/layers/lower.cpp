// A lower archive that calls nothing above it.
int lowerLayerFunction() { return 41; }
