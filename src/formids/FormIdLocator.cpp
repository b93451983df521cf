#include "formids/FormIdLocator.h"

#include "format/RecordSchema.h"

FormIdLocator SchemaFormIdLocator() { return ForEachFormId; }
