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

// Controls of the configuration dialog.
#define IDC_HOME_PAGE 1000
#define IDC_SIZE_SLIDER 1001
#define IDC_COUNT_SLIDER 1002
#define IDC_SPEED_SLIDER 1003
#define IDC_RESOLUTION 1004
#define IDC_USE_DESKTOP_SETTINGS 1005
#define IDC_AMPLITUDE_SLIDER 1006
#define IDC_CONFIG_OK 1007
#define IDC_USE_DESKTOP 1008
#define IDC_CONFIG_CANCEL 1009
#define IDC_BACK_FILE 1010
#define IDC_BROWSE 1011
#define IDC_RANDOM_SIZE 1012
#define IDC_RANDOM_SPEED 1013
#define IDC_RANDOM_AMPLITUDE 1014
#define IDC_EXIT_ON_MOUSE 1015
#define IDC_USE_DEFAULT 1016
