// Looping music streams: the small sound-library interface the haysearch and
// platform games play their MP3 music through. Our own layer over libmpg123
// and Allegro's audio streams; a thread of the layer keeps playing streams fed.
#pragma once

struct FSOUND_STREAM;

enum { FSOUND_LOOP_NORMAL = 2 };

// Starts the layer: mixrate, maximum software channels, flags. Installs
// Allegro's digital sound when the game has not (Allegro itself must be
// initialised). Returns 1 when sound comes out, 0 when the layer runs
// silently (no sound driver); the other operations work either way.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Opens a whole MP3 file as a stream, decoded as it plays; mode
// FSOUND_LOOP_NORMAL loops it seamlessly, otherwise it plays once. offset and
// length must be 0 (the whole file). Returns null, after one line on stderr
// naming the file, when it cannot be played or the layer is not started.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name_or_data, unsigned int mode, int offset,
                                  int length);
// Starts the stream from its beginning; on a stream that already plays it
// does nothing (the music goes on where it is). Returns the channel, or -1
// for a null or unknown stream.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream at once; harmless on a stream that is not playing, null or
// unknown. Returns 1 for an open stream, else 0.
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
// 1 from FSOUND_Stream_Play until the stream is stopped (a stream that plays
// once still counts after its end, playing silence), else 0; 0 for a null or
// unknown stream. The layer's own state, the same with a silent driver: for
// tests to ask which music plays. No game calls it.
int stream_playing(FSOUND_STREAM* stream);
// Stops every stream, ends the feeder thread and frees all streams (their
// handles become unknown: passing them later does nothing). Removes Allegro's
// sound when FSOUND_Init installed it. Also runs at exit.
void FSOUND_Close();
