// Identifiers of the resources that Quenbrel.scr carries. Used by the resource script and the code.
#pragma once

#define IDI_QUENBREL 101
#define IDD_CONFIG 101
#define IDB_PREVIEW 103
#define IDR_DEFAULT_BACKGROUND 114
#define IDR_CAPTION 152
#define IDR_FILM_COLOURS 173
#define IDR_ENVIRONMENT_CUBE 174
#define IDR_VERTEX_SHADER 175
#define IDR_PIXEL_SHADER 176
