// The furball game's one module: every record, global and operation of the
// game, grouped by concern.
#pragma once
#include "detail_settings.h"
#include "buffer.h"
#include "frame.h"
#include "clouds.h"
#include "world_map.h"
#include "ball_models.h"
#include "blood.h"
#include "balls.h"
#include "render.h"
#include "tick.h"
