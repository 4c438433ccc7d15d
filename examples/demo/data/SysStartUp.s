; Vel demo: the system script's labels.
@@top
