// The program's version, used by the version block.
#pragma once

#define TESSAVO_VERSION_MAJOR 1
#define TESSAVO_VERSION_MINOR 0
#define TESSAVO_VERSION_PATCH 0
#define TESSAVO_VERSION_BUILD 1
#define TESSAVO_VERSION_TEXT "1.0.0.1"
