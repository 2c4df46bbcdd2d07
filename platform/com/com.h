// Everything of the COM layer in one include.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/class_registry.h"
#include "platform/com/com_runtime.h"
#include "platform/com/com_types.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
