-- Kivo database. Jet semantics on SQLite: text compares without regard to case,
-- memo columns are declared "MEMO TEXT" so they keep text affinity,
-- Yes/No fields are BIT NOT NULL DEFAULT 0 holding -1/0, dates are REAL day numbers.

CREATE TABLE IF NOT EXISTS DispatchesToday (
@JOB_COLUMNS@
  PRIMARY KEY (DateIn, JobRef)
);
-- A job reference is handed out once among the live jobs, so the lists may post by it.
CREATE UNIQUE INDEX IF NOT EXISTS DispatchesTodayJobRef ON DispatchesToday (JobRef);
CREATE INDEX IF NOT EXISTS DispatchesTodayCustomer ON DispatchesToday (CustomerID);

CREATE TABLE IF NOT EXISTS DispatchesOld (
@JOB_COLUMNS@
  PRIMARY KEY (DateIn, JobRef)
);
CREATE INDEX IF NOT EXISTS DispatchesOldCustomer ON DispatchesOld (CustomerID, DateIn);
CREATE INDEX IF NOT EXISTS DispatchesOldDriver ON DispatchesOld (DriverID, DateIn);
CREATE INDEX IF NOT EXISTS DispatchesOldCustomerInvoice ON DispatchesOld (CustomerInvoice);
CREATE INDEX IF NOT EXISTS DispatchesOldDriverInvoice ON DispatchesOld (DriverInvoice);

CREATE TABLE IF NOT EXISTS DispatchesRegular (
  RegularID SMALLINT NOT NULL PRIMARY KEY,
  CustomerID TEXT(10) COLLATE NOCASE,
  CustomerContact TEXT(50) COLLATE NOCASE,
  CustomerRef TEXT(50) COLLATE NOCASE,
  Orientation SMALLINT,
  OriginArea TEXT(50) COLLATE NOCASE,
  OriginAddress TEXT(100) COLLATE NOCASE,
  OriginContact TEXT(50) COLLATE NOCASE,
  DestinationArea TEXT(50) COLLATE NOCASE,
  DestinationAddress TEXT(100) COLLATE NOCASE,
  DestinationContact TEXT(50) COLLATE NOCASE,
  TimeIn DATETIME,
  TimeFrameID TEXT(1) COLLATE NOCASE,
  DriverID TEXT(10) COLLATE NOCASE,
  DateLastDispatched DATETIME,
  DateIn DATETIME,
  Zones SMALLINT,
  Notes TEXT(255) COLLATE NOCASE,
  Charge DOUBLE
);

CREATE TABLE IF NOT EXISTS Customer (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL PRIMARY KEY,
  CustomerName TEXT(50) COLLATE NOCASE,
  LinkName TEXT(50) COLLATE NOCASE,
  ContactName TEXT(50) COLLATE NOCASE,
  ContactTitle TEXT(50) COLLATE NOCASE,
  Phone TEXT(30) COLLATE NOCASE,
  Fax TEXT(30) COLLATE NOCASE,
  Email TEXT(100) COLLATE NOCASE,
  StreetAddress1 TEXT(50) COLLATE NOCASE,
  StreetAddress2 TEXT(50) COLLATE NOCASE,
  StreetArea TEXT(50) COLLATE NOCASE,
  BillAddress1 TEXT(50) COLLATE NOCASE,
  BillAddress2 TEXT(50) COLLATE NOCASE,
  BillArea TEXT(50) COLLATE NOCASE,
  WeightLimit DOUBLE,
  WeightCharge DOUBLE,
  ZoneRate DOUBLE,
  ZoneRedemption DOUBLE,
  ReferenceLocked BIT NOT NULL DEFAULT 0,
  Active BIT NOT NULL DEFAULT 0,
  DateCreated DATETIME,
  WhoCreated TEXT(20) COLLATE NOCASE,
  DateModified DATETIME,
  WhoModified TEXT(20) COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS Driver (
  DriverID TEXT(10) COLLATE NOCASE NOT NULL PRIMARY KEY,
  FirstName TEXT(50) COLLATE NOCASE,
  LastName TEXT(50) COLLATE NOCASE,
  Phone TEXT(30) COLLATE NOCASE,
  Mobile TEXT(30) COLLATE NOCASE,
  PagerNumber TEXT(30) COLLATE NOCASE,
  Email TEXT(100) COLLATE NOCASE,
  Domain TEXT(50) COLLATE NOCASE,
  StreetAddress1 TEXT(50) COLLATE NOCASE,
  StreetAddress2 TEXT(50) COLLATE NOCASE,
  StreetArea TEXT(50) COLLATE NOCASE,
  GSTNumber TEXT(30) COLLATE NOCASE,
  CompanyDriver BIT NOT NULL DEFAULT 0,
  Active BIT NOT NULL DEFAULT 0,
  DateCreated DATETIME,
  WhoCreated TEXT(20) COLLATE NOCASE,
  DateModified DATETIME,
  WhoModified TEXT(20) COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS CustomerReference (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  Reference TEXT(100) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (CustomerID, Reference)
);

CREATE TABLE IF NOT EXISTS CustomerAddress (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  Address TEXT(100) COLLATE NOCASE NOT NULL,
  Area TEXT(50) COLLATE NOCASE,
  PRIMARY KEY (CustomerID, Address)
);

CREATE TABLE IF NOT EXISTS CustomerUser (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  UserGroup TEXT(50) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (CustomerID, UserGroup)
);

CREATE TABLE IF NOT EXISTS Area (
  Area TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
  Zone SMALLINT,
  Dispatch SMALLINT NOT NULL DEFAULT 0,
  AreaCode TEXT(5) COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS Zones (
  Origin INTEGER NOT NULL,
  Destination INTEGER NOT NULL,
  Zones INTEGER,
  PRIMARY KEY (Origin, Destination)
);

CREATE TABLE IF NOT EXISTS TimeFrame (
  TimeFrameID TEXT(1) COLLATE NOCASE NOT NULL PRIMARY KEY,
  TimeFrame TEXT(50) COLLATE NOCASE,
  BillFactor DOUBLE
);

CREATE TABLE IF NOT EXISTS ZoneTime (
  Zones SMALLINT NOT NULL PRIMARY KEY,
  TimeFrameID TEXT(1) COLLATE NOCASE,
  Minutes DOUBLE
);

CREATE TABLE IF NOT EXISTS ZoneException (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  OriginArea TEXT(50) COLLATE NOCASE NOT NULL,
  DestinationArea TEXT(50) COLLATE NOCASE NOT NULL,
  Zones SMALLINT,
  PRIMARY KEY (CustomerID, OriginArea, DestinationArea)
);

CREATE TABLE IF NOT EXISTS RateException (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  Zones DOUBLE NOT NULL,
  REFlatRate BIT NOT NULL DEFAULT 0,
  RERate DOUBLE,
  RERedemption DOUBLE,
  PRIMARY KEY (CustomerID, Zones)
);

CREATE TABLE IF NOT EXISTS TimeFrameException (
  CustomerID TEXT(10) COLLATE NOCASE NOT NULL,
  TimeFrameID TEXT(1) COLLATE NOCASE NOT NULL,
  TFFlatRate BIT NOT NULL DEFAULT 0,
  TFRate DOUBLE,
  TFRedemption DOUBLE,
  PRIMARY KEY (CustomerID, TimeFrameID)
);

CREATE TABLE IF NOT EXISTS InvoicesCustomer (
  CustomerInvoice INTEGER NOT NULL PRIMARY KEY,
  CustomerID TEXT(10) COLLATE NOCASE,
  FromDate DATETIME,
  ToDate DATETIME,
  InvoiceDate DATETIME,
  DueDate DATETIME
);
CREATE INDEX IF NOT EXISTS InvoicesCustomerCustomer ON InvoicesCustomer (CustomerID);

CREATE TABLE IF NOT EXISTS InvoicesDriver (
  DriverID TEXT(10) COLLATE NOCASE,
  DriverInvoice INTEGER NOT NULL PRIMARY KEY,
  FromDate DATETIME,
  ToDate DATETIME,
  InvoiceDate DATETIME,
  InvoiceTotal DOUBLE
);
CREATE INDEX IF NOT EXISTS InvoicesDriverDriver ON InvoicesDriver (DriverID);

CREATE TABLE IF NOT EXISTS SysFindDefinition (
  FindIndex INTEGER NOT NULL PRIMARY KEY,
  Description TEXT(50) COLLATE NOCASE,
  TableName TEXT(50) COLLATE NOCASE,
  DisplayFields TEXT(255) COLLATE NOCASE,
  HiddenFields TEXT(255) COLLATE NOCASE,
  SortFields TEXT(255) COLLATE NOCASE,
  PartialMatchDefault BIT NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS SysFindField (
  FindIndex INTEGER NOT NULL,
  FieldOrder INTEGER NOT NULL,
  FieldTitle TEXT(50) COLLATE NOCASE,
  FieldName TEXT(50) COLLATE NOCASE,
  DefaultValue TEXT(50) COLLATE NOCASE,
  LookupTable TEXT(50) COLLATE NOCASE,
  LookupKeyField TEXT(50) COLLATE NOCASE,
  LookupDisplayField TEXT(50) COLLATE NOCASE,
  PRIMARY KEY (FindIndex, FieldOrder)
);

-- Security. Passwords are salted hashes; these tables are reached by the security
-- module only (sysusergroup stays readable for the client's own joins).
CREATE TABLE IF NOT EXISTS SysUserList (
  UserName TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
  Password TEXT(200)
);

CREATE TABLE IF NOT EXISTS SysGroupList (
  GroupName TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE IF NOT EXISTS sysusergroup (
  username TEXT(20) COLLATE NOCASE NOT NULL,
  groupname TEXT(50) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (username, groupname)
);

-- Rights of a user or a group (their names never clash) on one permission object.
CREATE TABLE IF NOT EXISTS SysPermission (
  Name TEXT(50) COLLATE NOCASE NOT NULL,
  ItemID INTEGER NOT NULL,
  Permission INTEGER NOT NULL,
  PRIMARY KEY (Name, ItemID)
);

CREATE TABLE IF NOT EXISTS rbFolder (
  FolderId INTEGER NOT NULL PRIMARY KEY,
  Name TEXT(60) COLLATE NOCASE,
  ParentId INTEGER
);

CREATE TABLE IF NOT EXISTS rbItem (
  ItemId INTEGER NOT NULL PRIMARY KEY,
  FolderId INTEGER,
  Name TEXT(60) COLLATE NOCASE,
  Size INTEGER,
  ItemType INTEGER,
  Modified DATETIME,
  Deleted DATETIME,
  Template BLOB,
  Notes MEMO TEXT,
  Filters MEMO TEXT
);

CREATE TABLE IF NOT EXISTS rbtable (
  TableName TEXT(60) COLLATE NOCASE NOT NULL PRIMARY KEY,
  TableAlias TEXT(60) COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS rbfield (
  TableName TEXT(60) COLLATE NOCASE NOT NULL,
  FieldName TEXT(60) COLLATE NOCASE NOT NULL,
  FieldAlias TEXT(60) COLLATE NOCASE,
  DataType TEXT(60) COLLATE NOCASE,
  Mandatory TEXT(1) COLLATE NOCASE,
  Searchable TEXT(1) COLLATE NOCASE,
  Selectable TEXT(1) COLLATE NOCASE,
  Sortable TEXT(1) COLLATE NOCASE,
  AutoSearch TEXT(1) COLLATE NOCASE,
  PRIMARY KEY (TableName, FieldName)
);

CREATE TABLE IF NOT EXISTS rbjoin (
  TableName1 TEXT(60) COLLATE NOCASE NOT NULL,
  TableName2 TEXT(60) COLLATE NOCASE NOT NULL,
  JoinType TEXT(60) COLLATE NOCASE,
  FieldNames1 TEXT(255) COLLATE NOCASE,
  FieldNames2 TEXT(255) COLLATE NOCASE,
  Operators TEXT(60) COLLATE NOCASE,
  PRIMARY KEY (TableName1, TableName2)
);

-- The filter structure the report explorer stores with coded message 1008.
CREATE TABLE IF NOT EXISTS rbFilterStructure (
  Id INTEGER NOT NULL PRIMARY KEY,
  Structure BLOB,
  Modified DATETIME
);

-- Server state kept across restarts (the last job reference handed out, ...).
CREATE TABLE IF NOT EXISTS SysSetting (
  Name TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
  Value TEXT(255)
);
