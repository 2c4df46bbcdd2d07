/*
 * Turns the build's macros into constants, so other code needs no macros.
 */
#include "app/build_settings.h"

const char* const kMakerWebAddress = BREVAN_MAKER_WEB_ADDRESS;
const char* const kMakerNotice = BREVAN_MAKER_NOTICE;
const char* const kBuildVersion = BREVAN_VERSION_TEXT;
const char* const kDefaultFirebirdPassword = BREVAN_FIREBIRD_DEFAULT_PASSWORD;
