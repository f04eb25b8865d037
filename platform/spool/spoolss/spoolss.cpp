// "spoolss.dll": the name printer drivers load the spooler's own calls by.
// It carries no code; GetProcAddress finds RevertToPrinterSelf and
// ImpersonatePrinterClient in the spooler library it depends on.
