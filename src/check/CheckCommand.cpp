/*
 * Gives back exit status 0 for any arguments, writing nothing to out.
 */
#include "check/CheckCommand.h"

int RunCheck(const std::vector<std::string>&, bool, std::ostream&) { return 0; }
