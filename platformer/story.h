// The story: the scripted cut-scenes of the four stages, one tick at a time.
#pragma once

void cutscene_proc();
