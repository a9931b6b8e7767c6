// Control ids shared by the resource script and the code.
// Kept to plain #defines: the resource compiler reads this file too.
#pragma once

// Welcome page (Prompt1)
#define IDC_WELCOME_TEXT1 1011
#define IDC_WELCOME_TEXT2 1012
#define IDC_WELCOME_TEXT3 1013

// Ready page (Prompt2)
#define IDC_READY_TEXT1 1014
#define IDC_READY_TEXT2 1015
#define IDC_READY_TEXT3 1016
#define IDC_READY_BACK 1017

// Finish page (Prompt3)
#define IDC_FINISH_TEXT1 1018
#define IDC_FINISH_TEXT2 1019
#define IDC_FINISH_TEXT3 1020

// Licence page
#define IDC_LICENCE_TEXT 1003
#define IDC_LICENCE_BACK 1007
#define IDC_LICENCE_UPPER 1028
#define IDC_LICENCE_LOWER 1029
#define IDC_LICENCE_AGREE 1031

// Directory page
#define IDC_DIRECTORY_EDIT 1001
#define IDC_DIRECTORY_TEXT 1021
#define IDC_DIRECTORY_BROWSE 1022
#define IDC_DIRECTORY_BACK 1023

// Error page
#define IDC_ERROR_BACK 1029
#define IDC_ERROR_TEXT 1030

// Directory chooser (Getdir)
#define IDC_CHOOSER_PATH 1000
#define IDC_CHOOSER_LIST 1002
#define IDC_CHOOSER_DRIVES 1003

#define IDC_NONE -1
