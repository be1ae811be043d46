// The save request is part of what hosts see: it lives with the public headers.
#pragma once

#include "anno/anno_save_request.h"
