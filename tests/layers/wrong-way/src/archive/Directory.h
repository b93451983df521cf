// The archive reader stays on the format library: no files of its own, no system calls.
#pragma once

#include "format/Reader.h"
#include "platform/Files.h"
