// The effects-extension names the sound device's reverb uses, for the browser's OpenAL, which
// does not offer the extension (the device asks for ALC_EXT_EFX before it uses any of these).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#ifndef AL_APIENTRY
#define AL_APIENTRY
#endif
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif

#define ALC_MAX_AUXILIARY_SENDS 0x20003
#define AL_AUXILIARY_SEND_FILTER 0x20006
#define AL_EFFECTSLOT_EFFECT 0x0001
#define AL_EFFECT_TYPE 0x8001
#define AL_EFFECT_REVERB 0x0001
#define AL_FILTER_NULL 0x0000
#define AL_REVERB_DIFFUSION 0x0002
#define AL_REVERB_GAIN 0x0003
#define AL_REVERB_GAINHF 0x0004
#define AL_REVERB_DECAY_TIME 0x0005

typedef void(AL_APIENTRY* LPALGENEFFECTS)(ALsizei, ALuint*);
typedef void(AL_APIENTRY* LPALDELETEEFFECTS)(ALsizei, const ALuint*);
typedef void(AL_APIENTRY* LPALEFFECTI)(ALuint, ALenum, ALint);
typedef void(AL_APIENTRY* LPALEFFECTF)(ALuint, ALenum, ALfloat);
typedef void(AL_APIENTRY* LPALGENAUXILIARYEFFECTSLOTS)(ALsizei, ALuint*);
typedef void(AL_APIENTRY* LPALDELETEAUXILIARYEFFECTSLOTS)(ALsizei, const ALuint*);
typedef void(AL_APIENTRY* LPALAUXILIARYEFFECTSLOTI)(ALuint, ALenum, ALint);
