/* Files, search paths and containers. */
#ifndef TESSEL_FILES_H
#define TESSEL_FILES_H

#include "tessel/files/semver.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/fileusage.h"
#include "tessel/files/obfile.h"
#include "tessel/files/tesselcache.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/container_load.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/nametable.h"
#include "tessel/files/object_byname.h"
#include "tessel/files/plugin.h"

#endif
