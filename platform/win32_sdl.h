// placeholder: declarations being written
