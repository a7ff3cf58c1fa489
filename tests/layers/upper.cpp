// The archive above: it calls down.
int lowerLayerFunction();
int upperLayerFunction() { return lowerLayerFunction() + 1; }
