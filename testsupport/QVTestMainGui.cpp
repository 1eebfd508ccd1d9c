// The GUI test main is QVTestMain.cpp built with QV_TEST_GUI.
