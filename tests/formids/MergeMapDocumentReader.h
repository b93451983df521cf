// The merge map's text read through a whole document of it, as the reader once did: what the
// streaming reader is compared with.
#pragma once

#include "formids/MergeMapJson.h"

std::optional<MergeMap> ReadMergeMapDocument(std::string_view text, std::string& error);
