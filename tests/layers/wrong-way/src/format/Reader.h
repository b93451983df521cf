// The format may use nothing of ours: this include runs the wrong way.
#pragma once

#include "forms/Controls.h"
#include "format/Reader.h"
