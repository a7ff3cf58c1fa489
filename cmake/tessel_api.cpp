// Anchor translation unit of libTesselAPI.so; the code is the TesselCore archive.
