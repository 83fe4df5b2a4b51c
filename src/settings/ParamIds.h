#pragma once

// Fixed 0-based row numbers of the parameter table.
enum ParamId : int
{
    prmHeader = 0,
    prmLanguageFile = 1,
    prmDashKeyCode = 2,
    prmAutoStart = 3,
    prmSoundFrequency = 4,
    prmSoundVolume = 5,
    prmDictionaryPath = 6,
    prmUnknownSymbol = 7,
    prmInputKeyCode = 8,
    prmKeyerMode = 9,
    prmTimeMode = 10,
    prmDotOnTime = 11,
    prmDashOnTime = 12,
    prmRejectOnTime = 13,
    prmCharGapOffTime = 14,
    prmWordGapOffTime = 15,
    prmExtCommandOnTime = 16,
    prmExtCommandOffTime = 17,
    prmSpeedTracking = 18,
    prmKeyerSpeed = 19,
    prmCurrentWorkPath = 20,
    prmAutoSaveInterval = 21,
    prmUserDataFileName = 22,
    prmTimeStampFormat = 23,
    prmListenSource = 24,
    prmListenPitch = 25,
    prmLabelsUpdateTime = 30,
    prmPanelHeight = 31,
    prmSkinPath = 32,
    prmSkinTransparentCorner = 33,
    prmWaitForCompletion = 40,
    prmExtCommandOn = 41,
    prmExtCommandOff = 42,
    prmOverloadCode1 = 43,
    prmOverloadCommand1 = 44,
    prmOverloadCode2 = 45,
    prmOverloadCommand2 = 46,
    prmOverloadCode3 = 47,
    prmOverloadCommand3 = 48,
    prmOverloadCode4 = 49,
    prmOverloadCommand4 = 50,
    prmOverloadCode5 = 51,
    prmOverloadCommand5 = 52,
};

inline constexpr int ParamRowCount = 53;

// The fixed pitch of live listening (row 25) in Hz; 0 finds the strongest keyed signal.
inline constexpr int MaxListenPitch = 1500;

// The keyer and speed-tracking speed (row 19) in words per minute (UnitMs gives its unit).
inline constexpr int MinKeyerSpeed = 5;
inline constexpr int MaxKeyerSpeed = 60;

// The tone's frequency (row 4) in Hz and volume (row 5) in percent that the tone builder takes;
// it replaces others by its fall-backs. 6615 Hz is 0.6 of the images' 11025 Hz.
inline constexpr int MaxToneFrequency = 6615;
inline constexpr int MaxToneVolume = 100;
