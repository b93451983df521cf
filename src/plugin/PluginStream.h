#pragma once

class PluginStream {};
