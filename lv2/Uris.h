// The URIDs the plug-in and its UI read and write, mapped once at instantiation.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/Turtle.h"

// Holds one URID for each URI that the plug-in or UI compares against or writes. The numbers come
// from the host's map, so they match only atoms mapped through that same map.
struct LooperUris {
  // PortControls::atomEvent checks incoming notify events against atomEventTransfer, atomObject,
  // atomUrid and atomString.
  LV2_URID atomBlank, atomObject, atomSequence, atomFloat, atomDouble, atomInt, atomLong, atomPath, atomUrid,
      atomVector, atomString, atomEventTransfer;
  LV2_URID midiEvent;
  LV2_URID timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeat, timeBeatUnit, timeBeatsPerBar,
      timeBeatsPerMinute;
  LV2_URID patchSet, patchGet, patchProperty, patchValue;
  // These are mapped from the Turtle header's constants, so messages and state use exactly the
  // strings the description declares.
  LV2_URID loadLoop, saveLoop, stateLoop, stateValues, fileRefusal;

  explicit LooperUris(const LV2_URID_Map* map) {
    // map must not be null, since every lookup calls map->map with its handle. Mapping happens
    // only in this constructor; after it, each URID is a plain field read.
    auto m = [&](const char* uri) { return map->map(map->handle, uri); };
    atomBlank = m(LV2_ATOM__Blank);
    atomObject = m(LV2_ATOM__Object);
    atomSequence = m(LV2_ATOM__Sequence);
    atomFloat = m(LV2_ATOM__Float);
    atomDouble = m(LV2_ATOM__Double);
    atomInt = m(LV2_ATOM__Int);
    atomLong = m(LV2_ATOM__Long);
    atomPath = m(LV2_ATOM__Path);
    atomUrid = m(LV2_ATOM__URID);
    atomVector = m(LV2_ATOM__Vector);
    atomString = m(LV2_ATOM__String);
    atomEventTransfer = m(LV2_ATOM__eventTransfer);
    midiEvent = m(LV2_MIDI__MidiEvent);
    timePosition = m(LV2_TIME__Position);
    timeFrame = m(LV2_TIME__frame);
    timeSpeed = m(LV2_TIME__speed);
    timeBar = m(LV2_TIME__bar);
    timeBarBeat = m(LV2_TIME__barBeat);
    timeBeat = m(LV2_TIME__beat);
    timeBeatUnit = m(LV2_TIME__beatUnit);
    timeBeatsPerBar = m(LV2_TIME__beatsPerBar);
    timeBeatsPerMinute = m(LV2_TIME__beatsPerMinute);
    patchSet = m(LV2_PATCH__Set);
    patchGet = m(LV2_PATCH__Get);
    patchProperty = m(LV2_PATCH__property);
    patchValue = m(LV2_PATCH__value);
    loadLoop = m(lv2turtle::kLoadLoopUri);
    saveLoop = m(lv2turtle::kSaveLoopUri);
    stateLoop = m(lv2turtle::kStateLoopUri);
    stateValues = m(lv2turtle::kStateValuesUri);
    fileRefusal = m(lv2turtle::kFileRefusalUri);
  }
};
