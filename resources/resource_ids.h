#pragma once
// Identifiers of the program's resources, shared by the resource script and
// the code. Only #define lines here: windres reads this file too.

// String table (language 2052), ids 109 to 130.
#define TEXT_CAPTION 109
#define TEXT_MD5_GROUP 110
#define TEXT_INPUT 111
#define TEXT_OUTPUT 112
#define TEXT_COMPUTE 113
#define TEXT_BASE64_GROUP 114
#define TEXT_STANDARD_ORDER 115
#define TEXT_ENCODE 116
#define TEXT_DECODE 117
#define TEXT_COLOUR_KEY_GROUP 118
#define TEXT_COLOUR_CODE 119
#define TEXT_PICK_COLOUR 120
#define TEXT_KEY_CODE 121
#define TEXT_PRESS_KEY_HERE 122
#define TEXT_INPUT_TOO_LONG 123
#define TEXT_FILE_GROUP 124
#define TEXT_BROWSE 125
#define TEXT_COMPRESS 126
#define TEXT_DECOMPRESS 127
#define TEXT_FILE_FAILURE 128
#define TEXT_MACHINE_CODE 129
#define TEXT_FILE_INFO 130

// Icon group of the main window: a 64 x 64 and a 48 x 48 image.
#define ICON_MAIN 110

// The application manifest (resource type RT_MANIFEST).
#define MANIFEST_MAIN 1
