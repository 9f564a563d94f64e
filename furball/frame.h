// (declarations added by the module's developers)
#pragma once
