// A lower archive that declares a function of the archive above and calls it.
int upperLayerFunction();
int sneakyLayerFunction() { return upperLayerFunction(); }
