#pragma once

#include <string>

#include "app/command_line.h"

class CCommunication_COM;
struct UpdateFileLoad;

// One line for the user naming why an unattended update failed, with the
// system's error text where there is one.
// `openResult` is what COM_Open returned: -1 to -5 a refused argument, -6
// the port could not be opened, -7 to -9 it could not be set up.
std::string PortFailureText(const BatchParameters& parameters, const CCommunication_COM& link, int openResult);
// "COM5 (/dev/...)": the port's number and, once known, its device path.
std::string PortName(const BatchParameters& parameters, const CCommunication_COM& link);
// The port vanished while waiting for the bootloader (`vanishError`) and was
// not back by the deadline.
std::string PortGoneText(const BatchParameters& parameters, const CCommunication_COM& link, int vanishError);
std::string NoHandshakeText(const BatchParameters& parameters, const CCommunication_COM& link);
std::string FileUnreadableText(const BatchParameters& parameters, int systemError);
std::string FileTooShortText(const BatchParameters& parameters, long long length);
std::string FileReadFailedText(const BatchParameters& parameters, int systemError);
std::string MalformedFileText(const BatchParameters& parameters, const UpdateFileLoad& load);
std::string StoppedBySignalText(int signal);
std::string TransferFailureText(int code, const BatchParameters& parameters, const CCommunication_COM& link);
